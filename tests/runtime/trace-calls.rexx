/* The call trace (-v): call and argument lines, exit lines with values, and
   the program shown as a call of "dabrel". */
options NOEXT_COMMANDS_AS_FUNCS
call check 'number', LITEVARIABLE('ROWLIMIT'), 0
call check 'set', LITEVARIABLE('rowlimit', 5), 0
call check 'text', LITEVARIABLE('VERSION'), 'sorvik 2.5 6 Sep 2006 Linux SQLite3'
call check 'omitted and long arguments', LITEGETINFO(, copies('abcdefghij', 10)), -22
call check 'load', LITELOADFUNCS(), 0
call check 'unload', LITEDROPFUNCS(), 0
exit 0
