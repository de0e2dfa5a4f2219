# Compiles `#include "H"` for every header H of EN_TETES with COMPILATEUR (the readers'
# compiler line, "|"-separated): each must be out of reach ("No such file"). Fails naming
# every header the readers could include.
string(REPLACE "|" ";" compilateur "${COMPILATEUR}")
string(REPLACE "|" ";" en_tetes "${EN_TETES}")
file(MAKE_DIRECTORY "${DOSSIER}")
set(atteints "")
list(LENGTH en_tetes n)
foreach(h ${en_tetes})
  string(MAKE_C_IDENTIFIER "${h}" nom)
  set(source "${DOSSIER}/${nom}.cpp")
  file(WRITE "${source}" "#include \"${h}\"\n")
  execute_process(COMMAND ${compilateur} "${source}" RESULT_VARIABLE r OUTPUT_VARIABLE o
                  ERROR_VARIABLE e)
  if(r EQUAL 0 OR NOT e MATCHES "${h}: No such file or directory")
    list(APPEND atteints "${h}")
  endif()
endforeach()
if(atteints)
  string(REPLACE ";" ", " atteints "${atteints}")
  message(FATAL_ERROR "the readers can include, of the libraries above them: ${atteints}")
endif()
message(STATUS "${n} headers of the libraries above the readers, none within their reach")
