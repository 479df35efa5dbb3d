# How an executable carries the C++ runtime. Loading the shared libstdc++
# (thousands of symbol lookups and relocations) would cost more than the rest
# of a start that ends at once, so the executable links it statically. The
# window backend module and the toolkit libraries it loads later also need
# libstdc++.so.6; they must use the executable's copy rather than load a
# second one (one set of runtime statics, one exception and type-info
# machinery). So the executable
# - takes in the whole archive, not only the members it uses itself,
# - exports it (the executable's symbols are exported anyway),
# - and answers to the runtime's soname: the loader takes an object already
#   loaded under a needed library's soname for that library, so a later
#   dependency on libstdc++.so.6 binds to the executable.
# The unwinder (libgcc_s) stays shared, so there is one of it too.
function(platform_link_cxx_runtime target)
  if(VELTRO_SANITIZE OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++.a
                  OUTPUT_VARIABLE archive OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${archive}")
    message(FATAL_ERROR "no static libstdc++ (libstdc++.a) for ${CMAKE_CXX_COMPILER}")
  endif()
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
  target_link_options(${target} PRIVATE
    -static-libstdc++
    # One option, so that CMake does not fold it into the target's other
    # whole-archive options.
    "LINKER:--whole-archive,${archive},--no-whole-archive"
    "LINKER:-soname,libstdc++.so.6")
endfunction()
