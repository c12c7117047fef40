parse arg file n
do n
  call LITEVARIABLE 'ROWLIMIT'
end
