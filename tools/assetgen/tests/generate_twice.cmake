# Generates the assets twice into two fresh folders, for the tests that check the output and
# compare the two runs. Called by CTest as the fixture the asset tests require.
foreach(run a b)
  set(out ${OUT_DIR}/run_${run})
  file(REMOVE_RECURSE ${out})
  file(REMOVE ${OUT_DIR}/run_${run}.stamp)
  execute_process(
    COMMAND ${ASSETGEN} --manifest ${MANIFEST} --out ${out} --key ${KEY} --fonts ${FONTS}
            --lame ${LAME} --stamp ${OUT_DIR}/run_${run}.stamp
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "assetgen failed (${rc}) for run ${run}")
  endif()
endforeach()
