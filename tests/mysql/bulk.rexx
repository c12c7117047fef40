/* Large results: 100,000 rows of 4 columns into a stem, and many single-row
   fetches. The time bounds only catch delivery that is not linear (that takes
   minutes); speed figures come from bench/mysql-bench.sh. Under memcheck the
   row counts are smaller and the clock is not looked at. */
options NOEXT_COMMANDS_AS_FUNCS
user = value('DABREL_TEST_USER',,'ENVIRONMENT')
password = value('DABREL_TEST_PASSWORD',,'ENVIRONMENT')
db = value('DABREL_TEST_DATABASE',,'ENVIRONMENT')
checked = value('VALGRIND',,'ENVIRONMENT') = ''
rows = 100000
fetches = 20000
if \checked then parse value 2000 500 with rows fetches

call check 'connect', SQLCONNECT(, user, password, db), 0
query = 'select seq as id, seq * 2 as twice, concat(''row '', seq) as name, seq / 4 as quarter from seq_1_to_'rows
call time 'R'
call check 'command', SQLCOMMAND('r', query), 0
elapsed = time('E')
call check 'row count', r.id.0 r.quarter.0 SQLCA.ROWCOUNT, rows rows rows
call check 'last row', r.id.rows r.twice.rows r.name.rows r.quarter.rows, rows (2 * rows) 'row' rows (rows / 4)'.0000'
call check 'middle row', r.name.1234, 'row 1234'
if checked then call check 'linear delivery' elapsed, elapsed < 10, 1

call check 'open', SQLPREPARE('s', 'select seq as id, concat(''v'', seq) as v from seq_1_to_'fetches) SQLOPEN('s'), '0 0'
call time 'R'
sum = 0
do while SQLFETCH('s') = 1
  sum = sum + s.id
end
elapsed = time('E')
call check 'fetched', sum s.v, (fetches * (fetches + 1) / 2) 'v'fetches
if checked then call check 'fetch time' elapsed, elapsed < 10, 1
call check 'done', SQLDISCONNECT(), 0
exit 0
