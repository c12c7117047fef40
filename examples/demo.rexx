/* Creates a small database, fills it with bound values and lists it.
   Result rows arrive as P.column.row: column names are tails, so the script
   keeps its own variables apart from them (NAME, MOONS, RADIUS stay unset). */
options NOEXT_COMMANDS_AS_FUNCS
call check LITECONNECT('demo', , , 'demo.db')
call check LITECOMMAND('drop table if exists planets')
call check LITECOMMAND('create table planets(name text not null, moons integer, radius real)')

call check LITEPREPARE('add', 'insert into planets values(?, ?, ?)')
planets = 'Mercury 0 2439.7|Venus 0 6051.8|Earth 1 6371.0|Mars 2 3389.5|Jupiter 95 69911'
do while planets \= ''
  parse var planets planet count size '|' planets
  call check LITEEXECUTE('add', 'TEXT', planet, 'INTEGER', count, 'FLOAT', size)
end

call check LITECOMMAND('p', 'select name, moons, radius from planets order by radius desc')
say left('planet', 10) right('moons', 6) right('radius (km)', 12)
do i = 1 to p.name.0
  say left(p.name.i, 10) right(p.moons.i, 6) right(format(p.radius.i, , 1), 12)
end
say p.name.0 'planets,' LITEVARIABLE('VERSION')
call LITEDISCONNECT
exit 0

check: /* stops the demo with the status stem's message when a call fails */
  if arg(1) < 0 then do
    say 'failed:' LITECA.INTERRM LITECA.SQLERRM
    exit 1
  end
  return
