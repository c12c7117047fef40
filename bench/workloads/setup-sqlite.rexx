/* Fills the bench database: table t of 4 columns with the given number of rows. */
options NOEXT_COMMANDS_AS_FUNCS
parse arg file rows
call LITECONNECT 'c', , , file
call LITECOMMAND 'drop table if exists t'
call LITECOMMAND 'create table t(a integer, b text, c real, d text)'
call LITECOMMAND 'drop table if exists ins'
call LITECOMMAND 'create table ins(a integer, b text, c real)'
call LITECOMMAND 'begin'
call LITEPREPARE 'add', 'insert into t values(?, ?, ?, ?)'
do i = 1 to rows
  call LITEEXECUTE 'add', 'INTEGER', i, 'TEXT', 'name' i, 'FLOAT', i / 7, 'TEXT', 'some text'
end
call LITECOMMAND 'commit'
