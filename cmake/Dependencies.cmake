# Every dependency is a Debian package installed by scripts/install-deps.sh.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(CURL REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(glm REQUIRED)
find_package(Bullet REQUIRED)  # CMake's module: the package's CONFIG mode has broken paths
find_package(SDL2 CONFIG REQUIRED)
find_package(OpenGL REQUIRED)
find_package(GLEW REQUIRED)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)

find_path(RECAST_INCLUDE_DIR DetourCrowd.h PATH_SUFFIXES recastnavigation REQUIRED)
find_library(RECAST_LIB Recast REQUIRED)
find_library(DETOUR_LIB Detour REQUIRED)
find_library(DETOUR_CROWD_LIB DetourCrowd REQUIRED)

# One target per wrapped library, each linked PRIVATE by the platform/ folder that wraps it (the
# README's "Layers" lists who may use which); glm alone is public, through platform/math.
add_library(ff_glm INTERFACE)
target_link_libraries(ff_glm INTERFACE glm::glm)
target_compile_definitions(ff_glm INTERFACE GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL)

add_library(ff_bullet INTERFACE)
target_include_directories(ff_bullet SYSTEM INTERFACE ${BULLET_INCLUDE_DIRS})
target_link_libraries(ff_bullet INTERFACE ${BULLET_LIBRARIES})

add_library(ff_recast INTERFACE)
target_include_directories(ff_recast SYSTEM INTERFACE ${RECAST_INCLUDE_DIR})
target_link_libraries(ff_recast INTERFACE ${DETOUR_CROWD_LIB} ${DETOUR_LIB} ${RECAST_LIB})

# libcurl's headers only: platform/web loads the library when it is first needed
# (platform/web/curl_library.h), so a run that never goes online maps none of it.
add_library(ff_curl_headers INTERFACE)
target_include_directories(ff_curl_headers SYSTEM INTERFACE ${CURL_INCLUDE_DIRS})
target_link_libraries(ff_curl_headers INTERFACE ${CMAKE_DL_LIBS})

# SDL2's headers only, for its key codes (platform/input); the window module links SDL2 itself.
add_library(ff_sdl_headers INTERFACE)
target_include_directories(ff_sdl_headers SYSTEM INTERFACE
  $<TARGET_PROPERTY:SDL2::SDL2,INTERFACE_INCLUDE_DIRECTORIES>)

# Dear ImGui with its SDL2 and OpenGL 3 backends (Debian ships them inside the library).
add_library(ff_imgui INTERFACE)
target_include_directories(ff_imgui SYSTEM INTERFACE /usr/include/imgui/backends)
target_link_libraries(ff_imgui INTERFACE PkgConfig::IMGUI)
