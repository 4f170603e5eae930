# Builds one probe target that includes a header of the layer above its own and
# passes only when the compiler refuses that include.
# -DBUILD_DIR=... -DTARGET=... -DHEADER=layer/File.h
execute_process(
  COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0)
  message(FATAL_ERROR "${TARGET} compiled: an include of ${HEADER} went up a layer unnoticed")
endif()
string(FIND "${out}${err}" "${HEADER}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${TARGET} failed, but not on ${HEADER}:\n${out}${err}")
endif()
message(STATUS "${TARGET}: ${HEADER} is out of reach, as it must be")
