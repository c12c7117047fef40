/* LITEDROPFUNCS('unload') terminates the package and withdraws its functions:
   a later call finds no routine, and the program does not terminate the
   package a second time (no exit line for "dabrel"). */
options NOEXT_COMMANDS_AS_FUNCS
call check 'registered', RxFuncQuery('LITEVARIABLE'), 0
call check 'unload', LITEDROPFUNCS('unload'), 0
names = 'LITEGETDATA LITEVARIABLE LITEGETINFO LITEDROPFUNCS LITELOADFUNCS'
do i = 1 to words(names)
  call check word(names, i) 'withdrawn', RxFuncQuery(word(names, i)), 1
end
signal on syntax
call LITEVARIABLE 'ROWLIMIT'
call check 'call after unload', 'returned', 'error 43'
exit 1
syntax:
call check 'routine not found', rc, 43
exit 0
