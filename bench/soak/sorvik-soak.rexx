/* Soak: single-row fetches, then cycles of connect, prepare, execute, dispose
   and disconnect; the peak resident memory at a tenth of each run and at its end. */
options NOEXT_COMMANDS_AS_FUNCS
parse arg file fetches cycles
call LITECONNECT 'setup', , , file
call LITECOMMAND 'drop table if exists soak'
call LITECOMMAND 'create table soak(a integer, b text, c real, d text)'
call LITECOMMAND 'begin'
call LITEPREPARE 'add', 'insert into soak values(?, ?, ?, ?)'
do i = 1 to 1000
  call LITEEXECUTE 'add', 'INTEGER', i, 'TEXT', 'name' i, 'FLOAT', i / 7, 'TEXT', copies('x', 40)
end
call LITECOMMAND 'commit'
call LITEDISCONNECT 'setup'

call LITECONNECT 'c', , , file
call LITEPREPARE 'q', 'select a, b, c, d from soak'
done = 0
do while done < fetches
  if LITEFETCH('q') \= 1 then do
    call LITEPREPARE 'q', 'select a, b, c, d from soak'
    iterate
  end
  done = done + 1
  if done = fetches % 10 then call report 'fetch' done
end
call report 'fetch' done
call LITEDISCONNECT 'c'

do i = 1 to cycles
  call LITECONNECT 'cycle', , , file
  call LITEPREPARE 'u', 'update soak set c = ? where a = ?'
  call LITEEXECUTE 'u', 'FLOAT', i, 'INTEGER', i // 1000
  call LITEDISPOSE 'u'
  call LITEDISCONNECT 'cycle'
  if i = cycles % 10 then call report 'cycle' i
end
call report 'cycle' cycles
exit 0

report: procedure
  parse arg what count
  call stream '/proc/self/status', 'c', 'open read'
  peak = '?'
  do 100 while peak = '?'   /* the file reports no size, so read until the line comes */
    line = linein('/proc/self/status')
    if left(line, 6) = 'VmHWM:' then peak = word(line, 2)
  end
  call stream '/proc/self/status', 'c', 'close'
  say left(what, 6) right(count, 8) 'peak' right(peak, 8) 'kB'
  return
