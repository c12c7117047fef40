/* Ends with a connection open and a transaction uncommitted. */
call RxFuncAdd 'LITELoadFuncs', 'sorvik', 'LITELoadFuncs'
call LITELoadFuncs
call LITECONNECT 'c', , , 'exit.db'
call LITECOMMAND 'create table k(a text)'
call LITECOMMAND 'insert into k values(''kept'')'
call LITECOMMAND 'begin'
call LITECOMMAND 'insert into k values(''dropped'')'
exit 0
