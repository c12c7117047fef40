/* A connect whose set-up statement fails (the engine is made to refuse it by a
   preloaded library): the engine's code is the result, nothing is registered,
   and the handle is closed (memcheck sees no leak). */
options NOEXT_COMMANDS_AS_FUNCS
call check 'refused set-up', LITECONNECT('c1', , , 'setup.db'), 10
call check 'engine message', LITECA.SQLERRM LITECA.SQLCODE LITECA.INTCODE, 'set-up refused -1 -1'
call check 'not current', LITEDEFAULT(), ''
call check 'nothing registered', LITEDISCONNECT('c1'), -21
call check 'name free', LITECONNECT('c1', , , 'setup.db'), 0
call check 'usable', LITECOMMAND('create table t(a)') LITEDEFAULT(), '0 C1'
exit 0
