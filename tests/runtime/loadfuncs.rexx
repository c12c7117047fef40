/* LITELOADFUNCS and LITEGETDATA answer 0 whatever they are given and change
   neither the settings nor the status stem. */
options NOEXT_COMMANDS_AS_FUNCS
call check 'an error to keep', LITEVARIABLE('nosuch'), -11
call check 'load', LITELOADFUNCS(), 0
call check 'load with arguments', LITELOADFUNCS('anything', 1, 2), 0
call check 'getdata', LITEGETDATA() LITEGETDATA('s', 1), '0 0'
call check 'status stem kept', LITECA.INTCODE, -11
call check 'settings kept', LITEVARIABLE('ROWLIMIT') LITEVARIABLE('VERSION'), '0 sorvik 2.5 6 Sep 2006 Linux SQLite3'
exit 0
