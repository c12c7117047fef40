/* The internal trace (-D) of start-up, one call with an internal error and
   termination. */
options NOEXT_COMMANDS_AS_FUNCS
call check 'unknown', LITEVARIABLE('nosuch'), -11
exit 0
