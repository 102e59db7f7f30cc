# Runs px-sdp for one tool test. Variables (lists joined with "|"):
#   TOOL, CHECKER    the px-sdp and json_check programs
#   MODE             golden | json | config | rewrite | status
#   ARGS             the tool's arguments
#   FILE             the description (json, config, rewrite)
#   INPUT            a file fed to stdin (golden, status)
#   EXPECTED         the expected file (golden, json)
#   MEDIA            the media index whose configuration config writes
#   EXPECT_RC        the expected exit status (status; default 0)
#   STDOUT_REGEX, STDERR_REGEX   patterns the outputs must match (status)
#   STDOUT_NOT_REGEX a pattern stdout must not match (status)
#   IGNORE           media keys the rewrite comparison leaves out
#   WORK             a scratch directory of this test
#   EMULATOR         the command that runs the programs (a cross build's qemu)
# With PX_SDP_UPDATE_EXPECTED=1 in the environment, golden and json write the
# expected file instead of comparing (inspect the result before keeping it).
string(REPLACE "|" ";" ARGS "${ARGS}")
string(REPLACE "|" ";" EMULATOR "${EMULATOR}")
file(MAKE_DIRECTORY "${WORK}")

function(run_tool out_var rc_var err_var)
  set(input_args)
  if(INPUT)
    set(input_args INPUT_FILE "${INPUT}")
  endif()
  execute_process(COMMAND ${EMULATOR} "${TOOL}" ${ARGN} ${input_args}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  set(${out_var} "${out}" PARENT_SCOPE)
  set(${rc_var} "${rc}" PARENT_SCOPE)
  set(${err_var} "${err}" PARENT_SCOPE)
endfunction()

# Runs the tool with its stdout into a file (binary-safe).
function(run_tool_to_file path)
  execute_process(COMMAND ${EMULATOR} "${TOOL}" ${ARGN} OUTPUT_FILE "${path}" ERROR_VARIABLE err
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "px-sdp ${ARGN} failed (${rc}): ${err}")
  endif()
endfunction()

function(check_json mode a b)
  execute_process(COMMAND ${EMULATOR} "${CHECKER}" ${mode} "${a}" "${b}" ${ARGN}
                  ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "json_check ${mode} ${a} ${b} ${ARGN}:\n${err}")
  endif()
endfunction()

if(MODE STREQUAL "golden")
  run_tool(out rc err ${ARGS})
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "px-sdp ${ARGS} failed (${rc}): ${err}")
  endif()
  if("$ENV{PX_SDP_UPDATE_EXPECTED}" STREQUAL "1")
    file(WRITE "${EXPECTED}" "${out}")
    return()
  endif()
  file(READ "${EXPECTED}" expected)
  if(NOT out STREQUAL expected)
    file(WRITE "${WORK}/actual.txt" "${out}")
    execute_process(COMMAND diff -u "${EXPECTED}" "${WORK}/actual.txt" OUTPUT_VARIABLE diff)
    message(FATAL_ERROR "output differs from ${EXPECTED}:\n${diff}")
  endif()

elseif(MODE STREQUAL "json")
  run_tool_to_file("${WORK}/actual.json" json "${FILE}")
  if("$ENV{PX_SDP_UPDATE_EXPECTED}" STREQUAL "1")
    configure_file("${WORK}/actual.json" "${EXPECTED}" COPYONLY)
    return()
  endif()
  check_json(compare "${EXPECTED}" "${WORK}/actual.json")

elseif(MODE STREQUAL "config")
  run_tool_to_file("${WORK}/doc.json" json "${FILE}")
  file(REMOVE "${WORK}/config.bin")
  run_tool_to_file("${WORK}/stdout.bin" config "${FILE}" ${ARGS} -o "${WORK}/config.bin")
  check_json(config "${WORK}/doc.json" "${MEDIA}" "${WORK}/config.bin")
  # The same bytes through stdout.
  run_tool_to_file("${WORK}/stdout.bin" config "${FILE}" ${ARGS})
  check_json(config "${WORK}/doc.json" "${MEDIA}" "${WORK}/stdout.bin")

elseif(MODE STREQUAL "rewrite")
  execute_process(COMMAND ${EMULATOR} "${TOOL}" rewrite "${FILE}" OUTPUT_FILE "${WORK}/rewritten.sdp"
                  ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "px-sdp rewrite ${FILE} failed (${rc}): ${err}")
  endif()
  if(DEFINED STDERR_REGEX AND NOT err MATCHES "${STDERR_REGEX}")
    message(FATAL_ERROR "px-sdp rewrite: stderr does not match ${STDERR_REGEX}:\n${err}")
  elseif(NOT DEFINED STDERR_REGEX AND NOT err STREQUAL "")
    message(FATAL_ERROR "px-sdp rewrite: unexpected notes:\n${err}")
  endif()
  run_tool_to_file("${WORK}/original.json" json "${FILE}")
  run_tool_to_file("${WORK}/rewritten.json" json "${WORK}/rewritten.sdp")
  string(REPLACE "|" ";" IGNORE "${IGNORE}")
  check_json(carried "${WORK}/original.json" "${WORK}/rewritten.json" ${IGNORE})

elseif(MODE STREQUAL "status")
  if(NOT DEFINED EXPECT_RC)
    set(EXPECT_RC 0)
  endif()
  run_tool(out rc err ${ARGS})
  if(NOT rc STREQUAL EXPECT_RC)
    message(FATAL_ERROR "px-sdp ${ARGS}: exit status ${rc}, expected ${EXPECT_RC}\n"
                        "stdout: ${out}\nstderr: ${err}")
  endif()
  if(DEFINED STDOUT_REGEX AND NOT out MATCHES "${STDOUT_REGEX}")
    message(FATAL_ERROR "px-sdp ${ARGS}: stdout does not match ${STDOUT_REGEX}:\n${out}")
  endif()
  if(DEFINED STDOUT_NOT_REGEX AND out MATCHES "${STDOUT_NOT_REGEX}")
    message(FATAL_ERROR "px-sdp ${ARGS}: stdout matches ${STDOUT_NOT_REGEX}:\n${out}")
  endif()
  if(DEFINED STDERR_REGEX AND NOT err MATCHES "${STDERR_REGEX}")
    message(FATAL_ERROR "px-sdp ${ARGS}: stderr does not match ${STDERR_REGEX}:\n${err}")
  endif()

else()
  message(FATAL_ERROR "unknown MODE ${MODE}")
endif()
