# The audio bridge's resampler benchmark lives in qd2-bench and needs the
# runner library.
if(TARGET qd2-bench)
  target_link_libraries(qd2-bench PRIVATE qd2_runner_lib)
endif()
