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

# The third-party stack the engine layer wraps; only platform/ sources include these headers.
add_library(ff_thirdparty INTERFACE)
target_include_directories(ff_thirdparty SYSTEM INTERFACE
  ${BULLET_INCLUDE_DIRS} ${RECAST_INCLUDE_DIR} /usr/include/imgui/backends)
target_link_libraries(ff_thirdparty INTERFACE
  glm::glm nlohmann_json::nlohmann_json SQLite::SQLite3 CURL::libcurl
  ${BULLET_LIBRARIES} ${DETOUR_CROWD_LIB} ${DETOUR_LIB} ${RECAST_LIB}
  SDL2::SDL2 GLEW::GLEW OpenGL::GL PkgConfig::IMGUI Threads::Threads)
target_compile_definitions(ff_thirdparty INTERFACE GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL)
