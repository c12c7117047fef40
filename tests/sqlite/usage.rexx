/* Run with -u, which lists the package's functions as it deregisters them and
   never reads a script: reaching this line is a failure. */
options NOEXT_COMMANDS_AS_FUNCS
say 'not ok the script ran'
exit 1
