/* Result columns whose names cannot be REXX variables: each character a
   symbol cannot hold becomes _, and a name an earlier column of the same
   result has already gets _2, _3, ... (immediate and named statements). */
options NOEXT_COMMANDS_AS_FUNCS
call check 'connect', TestConnect('c'), 0
call check 'create', SQLCOMMAND('create table p (id integer primary key, name varchar(10))'),
  SQLCOMMAND("insert into p values (1, 'Ann'), (2, 'Bob')"), '0 0'

/* select list ~ the names the values come under, in order */
cases = 'select 1 as "new id"~NEW_ID',
  '|select 1 as "it''s"~IT_S',
  '|select 1 as "a""b"~A_B',
  '|select 1 as "café"~CAF_',
  '|select 1 as "x-y"~X_Y',
  '|select count(*) from p~'Per('pg', 'COUNT', '*', 'COUNT___'),
  '|select 1 as "a.b", 2 as "!?_@#$"~A.B !?_@#$',
  '|select p.id, q.id from p, p as q where q.id = p.id + 1~ID ID_2',
  '|select 1 as a, 2 as A, 3 as a~A A_2 A_3',
  '|select 1 as "a b", 2 as a_b, 3 as "a-b"~A_B A_B_2 A_B_3',
  '|select 1 as a, 2 as a, 3 as a_2~A A_2 A_2_2'
do while cases \= ''
  parse var cases text '~' names '|' cases
  text = QuoteNames(text)
  drop r.
  call check text, SQLCOMMAND('r', text), 0
  got = ''
  do i = 1 to words(names)
    each = word(names, i)
    got = got symbol('R.'each'.1') value('R.'each'.0')
  end
  call check text': names', strip(got), strip(copies('VAR 1 ', words(names)))
end
/* PostgreSQL names the count's column "count". */
count = Per('pg', 'COUNT', '*', 'COUNT___')
call check 'blank and hyphen', SQLCOMMAND('r', QuoteNames('select 1 as "new id", 2 as "x-y", count(*) from p')),
  r.new_id.1 r.x_y.1 value('R.'count'.1') r.new_id.0, '0 1 2 2 1'
call check 'accented', SQLCOMMAND('r', QuoteNames('select 3 as "café"')) r.caf_.1, '0 3'
call check 'values in order', SQLCOMMAND('r', 'select 1 as a, 2 as a, 3 as a') r.a.1 r.a_2.1 r.a_3.1, '0 1 2 3'
call check 'the two ids', SQLCOMMAND('r', 'select p.id, q.id from p, p as q where q.id = p.id + 1'),
  r.id.1 r.id_2.1, '0 1 2'
call check 'repeated', SQLCOMMAND('r', QuoteNames('select p.id, q.id, 7 as "ID" from p, p as q where q.id = p.id + 1')),
  r.id.1 r.id_2.1 r.id_3.1, '0 1 2 7'

/* A change with RETURNING under such a name is made once, and succeeds. */
call check 'returning', SQLCOMMAND('n', QuoteNames("insert into p values (3, 'Cy') returning id as ""new id""")),
  n.new_id.1, '0 3'
call check 'inserted once', SQLCOMMAND('k', 'select count(*) as n from p') k.n.1, '0 3'

/* Named statements: a single row under the plain names, a batch numbered. */
call check 'prepare', SQLPREPARE('q', QuoteNames('select p.name, q.name, p.id * 10 + q.id as "p-q" from p, p as q',
  'where q.id = p.id + 1 order by p.id')) SQLOPEN('q'), '0 0'
call check 'one row', SQLFETCH('q') q.name q.name_2 q.p_q, '1 Ann Bob 12'
call check 'a batch', SQLFETCH('q', 5) q.name.1 q.name_2.1 q.name.0 q.name_2.0, '1 Bob Cy 1 1'
call check 'a batch from the start', SQLOPEN('q') SQLFETCH('q', 5) q.name.1 q.name_2.1 q.name_2.0, '0 2 Ann Bob 2'

/* PostgreSQL's EXPLAIN gives its rows under "QUERY PLAN". */
if Backend() = 'pg' then
  call check 'explain', SQLCOMMAND('r', 'explain select * from p') (r.query_plan.0 > 0) left(r.query_plan.1, 8),,
    '0 1 Seq Scan'
call SQLROLLBACK
exit 0
