/* LOADFUNCS and GETDATA answer 0 whatever they are given and change neither
   the settings nor the status stem. */
options NOEXT_COMMANDS_AS_FUNCS
exe = value('REXX_TEST_EXE',,'ENVIRONMENT')
program = substr(exe, lastpos('/', exe) + 1)
call check 'an error to keep', SQLVARIABLE('nosuch'), -11
call check 'load', SQLLOADFUNCS(), 0
call check 'load with arguments', SQLLOADFUNCS('anything', 1, 2), 0
call check 'getdata', SQLGETDATA() SQLGETDATA('s', 1), '0 0'
call check 'status stem kept', SQLCA.INTCODE, -11
call check 'settings kept', SQLVARIABLE('ROWLIMIT') SQLVARIABLE('VERSION'),,
  '0' program '2.5 6 Sep 2006 Linux' Per('sqlite', 'SQLite3', 'mysql', 'MySQL', 'pg', 'PostgreSQL')
exit 0
