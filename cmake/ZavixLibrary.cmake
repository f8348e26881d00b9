# zavix_library(<name> SOURCES <files...> [DEPENDS <zavix libraries...>] [LINKS <other targets...>])
#
# One library per folder: the library is made of the files of the folder it is declared in, and it
# exposes that folder alone to the libraries that link it. DEPENDS names the ZAVIX libraries it builds
# on; the list is recorded so that the include check can hold every file to its library's layer.
function(zavix_library name)
  cmake_parse_arguments(L "" "" "SOURCES;DEPENDS;LINKS" ${ARGN})
  add_library(${name} STATIC ${L_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${L_DEPENDS} ${L_LINKS})
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE ";" "," deps "${L_DEPENDS}")
  set_property(GLOBAL APPEND PROPERTY ZAVIX_LAYERS "${name} ${folder} ${deps}")
endfunction()

# Writes the recorded libraries, one line each: "<library> <folder> <dependency,...>".
function(zavix_write_layers file)
  get_property(layers GLOBAL PROPERTY ZAVIX_LAYERS)
  string(REPLACE ";" "\n" text "${layers}")
  file(WRITE ${file} "${text}\n")
endfunction()
