# Writes the source that gives the script runner the SHA-256 of the forms
# module it was built with, so that it loads that file and no other.
# Arguments: MODULE (the module's file) and OUT (the source to write).
file(SHA256 ${MODULE} sum)
file(WRITE ${OUT} "// Generated when the forms module was built: its SHA-256.\nextern const char kFormsModuleSha256[] = \"${sum}\";\n")
