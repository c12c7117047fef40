/* DROPFUNCS without UNLOAD terminates the package but keeps its functions:
   the settings are gone, so every name is unknown, and a later UNLOAD finds
   the package terminated already. A second argument is an incorrect call. */
options NOEXT_COMMANDS_AS_FUNCS
signal on syntax
call SQLDROPFUNCS 'UNLOAD', 'x'
call check 'two arguments', 'returned', 'error 40'
syntax:
signal off syntax
call check 'two arguments: error', rc, 40
call check 'nothing terminated', SQLVARIABLE('ROWLIMIT'), 0
call check 'drop', SQLDROPFUNCS(), 0
call check 'still registered', RxFuncQuery('SQLVARIABLE'), 0
names = 'DEBUG DEBUGFILE ROWLIMIT LONGLIMIT SAVESQL AUTOCOMMIT IGNORETRUNCATE NULLSTRINGIN NULLSTRINGOUT',
        'STANDARDPLACEMARKERS SUPPORTSDMLROWCOUNT SUPPORTSPLACEMARKERS VERSION'
do i = 1 to words(names)
  call check word(names, i) 'unknown', SQLVARIABLE(word(names, i)), -11
end
call check 'terminated once', SQLDROPFUNCS('UNLOAD') RxFuncQuery('SQLVARIABLE'), '0 0'

/* Only the word UNLOAD, in any case, withdraws the functions: each argument
   is tried in a program of its own. */
prog = value('REXX_TEST_PROGRAM', , 'ENVIRONMENT')
cases = 'uNlOaD~1|UNLOAD ~0|UNLOADS~0|UNLOA~0|~0'
do i = 1 while cases \= ''
  parse var cases argument '~' withdrawn '|' cases
  call charout 'child'i'.rexx', "say SQLDROPFUNCS('"argument"') RxFuncQuery('SQLVARIABLE')"
  call charout 'child'i'.rexx'
  address system prog 'child'i'.rexx' with output stem out.
  call check 'argument "'argument'"', out.1, 0 withdrawn
end
exit 0
