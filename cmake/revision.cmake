# Writes the checkout's short revision into OUTPUT as KELVANE_REVISION, touching the file only
# when the revision changed, so that each build names the commit it was built from without
# recompiling anything when nothing moved. Outside a checkout the revision is "unknown".
set(revision "unknown")
if(GIT_EXECUTABLE)
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --short HEAD
                  WORKING_DIRECTORY ${SOURCE_DIR}
                  OUTPUT_VARIABLE git_revision OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE git_result ERROR_QUIET)
  if(git_result EQUAL 0 AND git_revision)
    set(revision ${git_revision})
  endif()
endif()
set(text "#define KELVANE_REVISION \"${revision}\"\n")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT "${old}" STREQUAL "${text}")
  file(WRITE ${OUTPUT} "${text}")
endif()
