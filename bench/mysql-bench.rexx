/* Times row delivery: one SQLCOMMAND into a stem, then single-row SQLFETCH calls. */
options NOEXT_COMMANDS_AS_FUNCS
parse arg rows .
if rows = '' then rows = 100000
user = value('DABREL_TEST_USER',,'ENVIRONMENT')
password = value('DABREL_TEST_PASSWORD',,'ENVIRONMENT')
db = value('DABREL_TEST_DATABASE',,'ENVIRONMENT')
if SQLCONNECT(, user, password, db) <> 0 then call fail 'connect'
query = 'select seq as id, seq * 2 as twice, concat(''row '', seq) as name, seq / 4 as quarter from seq_1_to_'rows

call time 'R'
if SQLCOMMAND('r', query) <> 0 then call fail 'command'
elapsed = time('E')
if SQLCA.ROWCOUNT <> rows then call fail 'command rows'
say '  SQLCOMMAND into a stem:        ' rate(rows, elapsed)

drop r.
if SQLPREPARE('s', query) <> 0 | SQLOPEN('s') <> 0 then call fail 'open'
call time 'R'
do n = 1 while SQLFETCH('s') = 1
end
elapsed = time('E')
if n - 1 <> rows then call fail 'fetched' n - 1
say '  single-row SQLFETCH calls:     ' rate(rows, elapsed)
call SQLDISCONNECT
exit 0

rate: procedure
  parse arg count, seconds
  if seconds = 0 then seconds = 0.000001
  return format(count / seconds, , 0) 'rows/s ('format(seconds, , 3) 's)'

fail:
  say 'failed:' arg(1) SQLCA.SQLERRM SQLCA.INTERRM
  exit 1
