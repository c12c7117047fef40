/* Unloading under both prefixes: DROPFUNCS('UNLOAD') withdraws every
   function of the build, and calling one afterwards raises error 43. */
options NOEXT_COMMANDS_AS_FUNCS
if RxFuncQuery('SQLVARIABLE') = 0 then prefix = 'SQL'
else prefix = 'MY'
names = 'GETDATA VARIABLE GETINFO DROPFUNCS LOADFUNCS'
do i = 1 to words(names)
  call check word(names, i) 'registered', RxFuncQuery(prefix || word(names, i)), 0
end
interpret "call check 'unload'," prefix"DROPFUNCS('Unload'), 0"
do i = 1 to words(names)
  call check word(names, i) 'withdrawn', RxFuncQuery(prefix || word(names, i)), 1
end
signal on syntax
interpret 'call' prefix'LOADFUNCS'
call check 'call after unload', 'returned', 'error 43'
exit 1
syntax:
call check 'routine not found', rc, 43
exit 0
