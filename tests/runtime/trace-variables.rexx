/* The variable trace (-d): every status variable set, names and values cut
   to 149 bytes. */
options NOEXT_COMMANDS_AS_FUNCS
call check 'first call', LITEVARIABLE('ROWLIMIT'), 0
call check 'long name', LITEVARIABLE(copies('n', 200)), -11
exit 0
