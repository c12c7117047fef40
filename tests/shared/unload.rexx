/* DROPFUNCS('unload') terminates the package and withdraws every function of
   the build: a later call finds no routine (error 43), and the program does
   not terminate the package a second time (the call trace, -v, has one exit
   line for it; each program's in unload.rexx.PROGRAM.err). */
options NOEXT_COMMANDS_AS_FUNCS
names = 'SQLGETDATA SQLVARIABLE SQLGETINFO SQLDROPFUNCS SQLLOADFUNCS'
do i = 1 to words(names)
  call check word(names, i) 'registered', RxFuncQuery(word(names, i)), 0
end
call check 'unload', SQLDROPFUNCS('unload'), 0
do i = 1 to words(names)
  call check word(names, i) 'withdrawn', RxFuncQuery(word(names, i)), 1
end
signal on syntax
call SQLVARIABLE 'ROWLIMIT'
call check 'call after unload', 'returned', 'error 43'
exit 1
syntax:
call check 'routine not found', rc, 43
exit 0
