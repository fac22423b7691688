# The standard headers most of the project's files include, parsed once into a precompiled header
# that the C++ files of the libraries, the tools and the fuzz entry points reuse in the sanitizer
# test build: parsing them cost some one and a half seconds of CPU time in each of several hundred
# compiles (a file compiled alone, a batch of files). The test files have a header of their own
# (tests/CMakeLists.txt). Other configurations compile every file with only what it includes,
# which keeps each file's includes complete.
#
# GCC uses a precompiled header only with the options it was made with, and a header made with
# other optimisation options can crash the compiler: so each set of options has its owner, made
# with the options of the folder its users are in, and a target or file with compile options of
# its own keeps out.
set(IME_STANDARD_HEADERS
  <algorithm> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring> <map> <memory> <new> <optional>
  <set> <string> <string_view> <utility> <vector>)

# ime_add_standard_headers(<owner> PIC|PIE): the owner of a precompiled header of the standard
# headers, compiled with the options of the calling folder as position-independent library code
# (PIC) or executable code (PIE).
function(ime_add_standard_headers owner kind)
  add_library(${owner} OBJECT ${PROJECT_SOURCE_DIR}/cmake/StandardHeaders.cpp)
  if(kind STREQUAL "PIE")
    set_target_properties(${owner} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(${owner} PRIVATE ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
  endif()
  set(headers)
  foreach(header IN LISTS IME_STANDARD_HEADERS)
    list(APPEND headers "$<$<COMPILE_LANGUAGE:CXX>:${header}>")
  endforeach()
  target_precompile_headers(${owner} PRIVATE ${headers})
  ime_use_headers_of(${owner} ${owner})
endfunction()

# ime_share_standard_headers(<library owner> <executable owner> <folders...>): the C++ targets
# defined in the folders (relative to the project, with their subfolders) compile with the owners'
# header, libraries with the first and executables with the second (NONE: without).
function(ime_share_standard_headers library_owner executable_owner)
  set(folders ${ARGN})
  list(TRANSFORM folders PREPEND ${PROJECT_SOURCE_DIR}/)
  while(folders)
    list(POP_FRONT folders folder)
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${subfolders})
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      _ime_share_standard_headers(${target} ${library_owner} ${executable_owner})
    endforeach()
  endwhile()
endfunction()

function(_ime_share_standard_headers target library_owner executable_owner)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(owner ${executable_owner})
  elseif(type MATCHES "^(STATIC|SHARED|MODULE|OBJECT)_LIBRARY$")
    set(owner ${library_owner})
  else()
    return()
  endif()
  if(owner STREQUAL "NONE")
    return()
  endif()
  # A target's options start as its folder's: they must be the owner's, with none of its own.
  get_target_property(folder ${target} SOURCE_DIR)
  get_target_property(owner_folder ${owner} SOURCE_DIR)
  get_property(folder_options DIRECTORY ${folder} PROPERTY COMPILE_OPTIONS)
  get_property(owner_options DIRECTORY ${owner_folder} PROPERTY COMPILE_OPTIONS)
  get_target_property(options ${target} COMPILE_OPTIONS)
  list(REMOVE_ITEM options "-w")  # warnings do not change what a header compiles to
  get_target_property(pic ${target} POSITION_INDEPENDENT_CODE)
  get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
  get_target_property(headers ${target} PRECOMPILE_HEADERS)
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.(cpp|cc|cxx)$")
  if(target STREQUAL owner OR NOT "${options}" STREQUAL "${folder_options}"
     OR NOT "${folder_options}" STREQUAL "${owner_options}" OR NOT pic OR reused OR headers
     OR NOT sources)
    return()
  endif()
  foreach(source IN LISTS sources)
    if(NOT IS_ABSOLUTE ${source})
      set(source ${folder}/${source})
    endif()
    get_source_file_property(source_options ${source} DIRECTORY ${folder} COMPILE_OPTIONS)
    if(source_options)
      set_source_files_properties(${source} DIRECTORY ${folder}
        PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
  ime_use_headers_of(${target} ${owner})
endfunction()
