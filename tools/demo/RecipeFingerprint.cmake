# Writes the fingerprint of the demo recordings' recipe into OUTPUT: one hash over the
# path and content of every source file LIST names (paths relative to SOURCE_DIR).
#     cmake -DSOURCE_DIR=dir -DLIST=file -DOUTPUT=file -P RecipeFingerprint.cmake
file(STRINGS "${LIST}" files)
set(all "")
foreach(f IN LISTS files)
    file(SHA256 "${SOURCE_DIR}/${f}" hash)
    string(APPEND all "${f} ${hash}\n")
endforeach()
string(SHA256 fingerprint "${all}")
file(WRITE "${OUTPUT}" "${fingerprint}\n")
