# Compiles the chosen settings file into the app as one string, so that no address or key is
# written in code and a rebuild follows every edit of the file.
function(qmv_embed_settings input output)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${input}")
  file(READ "${input}" QMV_SETTINGS_JSON)
  string(FIND "${QMV_SETTINGS_JSON}" ")qmvjson\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "settings file ${input} contains the raw-string delimiter")
  endif()
  file(CONFIGURE OUTPUT "${output}" CONTENT
"// Generated from ${input}; edit that file instead.
namespace qmv::core { extern const char* const kEmbeddedSettings; }
const char* const qmv::core::kEmbeddedSettings = R\"qmvjson(@QMV_SETTINGS_JSON@)qmvjson\";
" @ONLY)
endfunction()
