/* LITEDESCRIBE: a table statement is described whole wherever its rows
   stand; a result column is NOT NULL only when its values are a NOT NULL
   table column's own, not those of an expression, a scalar subquery or the
   side of an outer join that may be missing. */
options NOEXT_COMMANDS_AS_FUNCS
call check 'connect', LITECONNECT('c', , , ':memory:'), 0
call check 'tables', LITECOMMAND('create table pet(id integer primary key, name text not null, kind text)'),
  LITECOMMAND('create table own(pid integer not null, who text not null)'),
  LITECOMMAND("insert into pet values(1, 'Tom', 'cat')"), '0 0 0'

/* One-word table statements: fetched part way, fetched to the end. */
call check 'fetch one row', LITEPREPARE('d', 'pet') LITEFETCH('d') d.name, '0 1 id'
call check 'every column', LITEDESCRIBE('d') d.column.name.1 d.column.name.3, '3 id kind'
call check 'fetching goes on', LITEFETCH('d') d.name, '1 name'
call check 'to the end', LITEFETCH('d', 0) LITEDESCRIBE('d', 'x') x.column.name.1, '1 3 id'
call check 'still at the end', LITEFETCH('d'), 0

/* query ~ the NOTNULL attribute of each result column */
cases = 'select name, kind, id from pet~1 0 0' ||,
  '|select name from pet where name = ''x'' order by kind~1' ||,
  '|select p.name, o.who from pet p join own o on o.pid = p.id~1 1' ||,
  '|select p.name, o.who from pet p left join own o on o.pid = p.id~1 0' ||,
  '|select (select name from pet limit 1) as s, name from pet~0 1' ||,
  '|select name, (select who from own where pid = pet.id) as w from pet~1 0' ||,
  '|select name || ''x'' as e, +name as plus, coalesce(name, kind) as c from pet~0 0 0' ||,
  '|select name from pet union all select null~0' ||,
  '|select name, count(*) from pet group by name~1 0' ||,
  '|select distinct o.who from own o~1'
do while cases \= ''
  parse var cases text '~' expected '|' cases
  call check text, LITEPREPARE('q', text) LITEDESCRIBE('q'), '0' words(expected)
  got = ''
  do i = 1 to q.column.notnull.0
    got = got q.column.notnull.i
  end
  call check text': not null', strip(got), expected
end
exit 0
