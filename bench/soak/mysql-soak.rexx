/* Soak of a MySQL build: single-row fetches, then cycles of connect, prepare,
   execute, dispose and disconnect; the peak resident memory at a tenth of each
   run and at its end. Written with the prefix SQL; bench/soak.sh rewrites it
   for the prefix MY. The server and its user come from the environment. */
options NOEXT_COMMANDS_AS_FUNCS
parse arg fetches cycles
user = value('DABREL_TEST_USER',,'ENVIRONMENT')
password = value('DABREL_TEST_PASSWORD',,'ENVIRONMENT')
db = value('DABREL_TEST_DATABASE',,'ENVIRONMENT')
call Must SQLCONNECT('setup', user, password, db)
call Must SQLCOMMAND('drop table if exists soak')
call Must SQLCOMMAND('create table soak (a int primary key, b varchar(40), c double, d varchar(40))')
call Must SQLCOMMAND('insert into soak select seq, concat(''name '', seq), seq / 7, repeat(''x'', 40) from seq_1_to_1000')
call Must SQLCOMMIT()
call Must SQLDISCONNECT('setup')

call Must SQLCONNECT('c', user, password, db)
call Must SQLPREPARE('q', 'select a, b, c, d from soak')
call Must SQLOPEN('q')
done = 0
do while done < fetches
  if SQLFETCH('q') \= 1 then do
    call Must SQLOPEN('q')
    iterate
  end
  done = done + 1
  if done = fetches % 10 then call Report 'fetch' done
end
call Report 'fetch' done
call Must SQLDISCONNECT('c')

do i = 1 to cycles
  call Must SQLCONNECT('cycle', user, password, db)
  call Must SQLPREPARE('u', 'update soak set c =' i 'where a =' i // 1000 + 1)
  call Must SQLEXECUTE('u')
  call Must SQLDISPOSE('u')
  call Must SQLDISCONNECT('cycle')
  if i = cycles % 10 then call Report 'cycle' i
end
call Report 'cycle' cycles
exit 0

/* A soak that fails is no soak: stop at the first failure. */
Must:
  if arg(1) \== 0 then do
    say 'failed with' arg(1)':' SQLCA.INTERRM SQLCA.SQLERRM
    exit 1
  end
  return

Report: procedure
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
