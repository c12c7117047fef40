/* ROWCOUNT of a statement that changes nothing is 0, whatever changed
   before it; SQLTEXT after a failure is the failing statement's own text. */
options NOEXT_COMMANDS_AS_FUNCS
call check 'connect', LITECONNECT('c', , , 'counts.db'), 0
call check 'create', LITECOMMAND('create table t(n integer)'), 0

statements = 'create table u(x)|drop table u|create index i on t(n)|drop index i|begin|commit' ||,
  '|savepoint s|release s|pragma user_version = 3|vacuum|analyze|reindex|create view v as select n from t' ||,
  '|update t set n = 1 where 0|delete from t where n > 99'
again = 'pragma user_version = 3|vacuum|analyze|reindex|update t set n = 1 where 0|delete from t where n > 99'
do while statements \= ''
  parse var statements text '|' statements
  call check 'three first:' text, LITECOMMAND('insert into t values(1), (2), (3)') LITECA.ROWCOUNT, '0 3'
  call check text, LITECOMMAND(text) LITECA.ROWCOUNT, '0 0'
  call check 'prepared:' text, LITEPREPARE('s', 'insert into t values(4), (5)') LITEEXECUTE('s') LITECA.ROWCOUNT,,
    '0 0 2'
  if pos('|'text'|', '|'again'|') > 0 then
    call check 'executed:' text, LITEPREPARE('s', text) LITEEXECUTE('s') LITECA.ROWCOUNT, '0 0 0'
end
call check 'a change still counts', LITECOMMAND('delete from t where n = 4') LITECA.ROWCOUNT, '0 15'
call check 'a trigger''s rows are not the statement''s', LITECOMMAND('create table log(n)'),
  LITECOMMAND('create trigger tl after delete on t begin insert into log values(old.n); end'),
  LITECOMMAND('delete from t where n = 5') LITECA.ROWCOUNT, '0 0 0 15'

/* In a text of several statements, the failing one's text alone. */
cases = 'insert into nosuch values(1); insert into t values(6)~insert into nosuch values(1);' ||,
  '|insert into t values(6);  selec 1 ;select 2~selec 1 ;' ||,
  '|insert into t values(6); insert into t values(null, 2); select 3~insert into t values(null, 2);' ||,
  '|select 1;' || '0a'x || '  -- note' || '0a'x || '  insert into nosuch values(2)~-- note' || '0a'x ||,
  '  insert into nosuch values(2)' ||,
  '|selec 1; insert into t values(7)~selec 1;' ||,
  '|  selec 1  ~  selec 1  '
do while cases \= ''
  parse var cases text '~' failing '|' cases
  call check 'text' text, LITECOMMAND(text) '['LITECA.SQLTEXT']', '-1 ['failing']'
end
exit 0
