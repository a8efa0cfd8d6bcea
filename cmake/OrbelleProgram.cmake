# Puts a program into the program folder beside the other deliverables.
function(orbelle_program_folder_target target)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ORBELLE_PROGRAM_FOLDER})
endfunction()
