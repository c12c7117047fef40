/* The internal trace (-D) of start-up, one call with an internal error and
   termination in a MySQL build. */
options NOEXT_COMMANDS_AS_FUNCS
if RxFuncQuery('SQLVARIABLE') = 0 then call check 'unknown', SQLVARIABLE('nosuch'), -11
else call check 'unknown', MYVARIABLE('nosuch'), -11
exit 0
