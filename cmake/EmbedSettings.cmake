# Compiles the chosen settings file into the app as one string, so that no address or key is
# written in code and a rebuild follows every edit of the file. The file's "devserver" member
# (the local backend's own keys) and its "directory" member (the practice directory's address and
# key, which the backend uses for the phone) are left out of the app, which must not carry what
# only the server holds; they go into a second file, the directory as the member "directory" of
# the devserver's, for the tests that read the local backend with its master key and the
# directory with its key.
function(qmv_embed_settings input app_output devserver_output)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${input}")
  file(READ "${input}" raw)
  string(FIND "${raw}" ")qmvjson\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "settings file ${input} contains the raw-string delimiter")
  endif()
  set(app "${raw}")
  string(JSON devserver ERROR_VARIABLE no_devserver GET "${raw}" devserver)
  if(no_devserver)
    set(devserver "{}")
  else()
    string(JSON app REMOVE "${app}" devserver)
  endif()
  string(JSON directory ERROR_VARIABLE no_directory GET "${raw}" directory)
  if(NOT no_directory)
    string(JSON app REMOVE "${app}" directory)
    string(JSON devserver SET "${devserver}" directory "${directory}")
  endif()
  qmv_embed_text("${app}" "${input}" "${app_output}" "qmv::core" kEmbeddedSettings)
  qmv_embed_text("${devserver}" "${input}" "${devserver_output}" "qmv::testing"
    kEmbeddedDevserverSettings)
endfunction()

function(qmv_embed_text text input output namespace name)
  set(QMV_SETTINGS_JSON "${text}")
  file(CONFIGURE OUTPUT "${output}" CONTENT
"// Generated from ${input}; edit that file instead.
namespace ${namespace} { extern const char* const ${name}; }
const char* const ${namespace}::${name} = R\"qmvjson(@QMV_SETTINGS_JSON@)qmvjson\";
" @ONLY)
endfunction()
