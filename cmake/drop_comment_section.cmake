# Run by CPack after the install into its staging folder: removes the
# .comment section, which names the compiler, from every staged program.
find_program(OBJCOPY objcopy REQUIRED)
file(GLOB_RECURSE staged_files LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
set(staged_programs ${staged_files})
list(FILTER staged_programs INCLUDE REGEX "/bin/[^/]+$")
foreach(program IN LISTS staged_programs)
  execute_process(COMMAND ${OBJCOPY} --remove-section=.comment ${program} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
if(NOT staged_programs)
  message(FATAL_ERROR "no staged program under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
