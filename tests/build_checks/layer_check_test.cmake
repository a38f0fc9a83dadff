# The layer check and the Qt-free check on the planted project (planted_build.cmake). Each
# library on link/ that reaches shell/, in any form the compiler accepts, or reaches a file that
# is neither in its layer nor a package's, fails to build; the clean one builds. link/, which
# must build without Qt, fails to configure when it links Qt under any name, directly or through
# a library below it.
include(${CMAKE_CURRENT_LIST_DIR}/planted_build.cmake)

expect_configure("without Qt below link/" "" -DPLANT_QT_LINKED= -DPLANT_QT_BELOW=)
expect_build(planted_clean "")
set(faults)
foreach(plant quoted angle climb comment macro inc absolute)
  list(APPEND faults "of planted_${plant} reads a file its layer does not reach (it may include \
the folders ${plant}, link of src/): src/shell/main_form.h")
endforeach()
list(APPEND faults
  "of planted_outside reads a file its layer does not reach (it may include the folders outside, \
link of src/): tools/stray.h (outside src/)"
  "${OUTSIDE}/stray.h (outside the project and its include directories)")
expect_build(all "${faults}")
# A faulty object is not left for the next build to take as done.
expect_build(planted_macro "of planted_macro reads a file its layer does not reach")

foreach(linked Qt6Core -lQt6Core /usr/lib/x86_64-linux-gnu/libQt6Core.so core_by_file)
  expect_configure("link/ on ${linked}" "planted_link must build without Qt"
    -DPLANT_QT_LINKED=${linked} -DPLANT_QT_BELOW=)
endforeach()
foreach(below Qt6::Core Qt6Core)
  expect_configure("link/ over a library on ${below}"
    "planted_link -> planted_below -> ${below}" -DPLANT_QT_LINKED= -DPLANT_QT_BELOW=${below})
endforeach()

report("The layer checks let a fault through or refused what is allowed")
