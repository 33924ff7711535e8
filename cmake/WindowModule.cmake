# The window module, libff_window.so: the SDL2 window, the OpenGL renderer, Dear ImGui's interface
# and the sound device (platform/host/window_module.h). The program loads it when a window or a
# sound device first opens, so a headless run maps none of SDL, GL, X11, Wayland or the sound
# libraries. The module links no engine library: it takes the engine's functions from the program
# that loads it (ff_hosts_window_module), so there is one engine, one scene and one log.
set(ff_window_sources
  platform/host/sdl_display.cpp
  platform/host/sdl_audio_device.cpp
  platform/host/window_module.cpp
  platform/render/gl_renderer.cpp
  platform/render/ui_painter.cpp)
list(TRANSFORM ff_window_sources PREPEND ${CMAKE_SOURCE_DIR}/)
add_library(ff_window MODULE ${ff_window_sources})
target_include_directories(ff_window PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(ff_window PRIVATE ff_glm SDL2::SDL2 GLEW::GLEW OpenGL::GL ff_imgui)
set_target_properties(ff_window PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
add_dependencies(ff_window ff_layer_check)

set(ff_window_dynamic_list ${CMAKE_BINARY_DIR}/window_module.dynlist)
set(ff_window_linker_script ${CMAKE_BINARY_DIR}/window_module.ld)
add_custom_command(OUTPUT ${ff_window_dynamic_list} ${ff_window_linker_script}
  COMMAND bash ${CMAKE_SOURCE_DIR}/cmake/window-module-symbols.sh $<TARGET_FILE:ff_window>
          ${ff_window_dynamic_list} ${ff_window_linker_script}
  DEPENDS ff_window ${CMAKE_SOURCE_DIR}/cmake/window-module-symbols.sh
  COMMENT "Listing what the window module takes from the program" VERBATIM)
add_custom_target(ff_window_symbols DEPENDS ${ff_window_dynamic_list} ${ff_window_linker_script})

# A program that may open the window: it exports what the module takes from it.
function(ff_hosts_window_module target)
  add_dependencies(${target} ff_window_symbols)
  target_link_options(${target} PRIVATE -Wl,--dynamic-list=${ff_window_dynamic_list}
                      ${ff_window_linker_script})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${ff_window_dynamic_list}
               ${ff_window_linker_script})
endfunction()
