local ok, failed, len = 0, 0, 0
for i = 1, 20000 do
  local good, err = pcall(function()
    if i % 3 == 0 then error('bad ' .. tostring(i % 10), 0) end
  end)
  if good then ok = ok + 1 else
    failed = failed + 1
    len = len + #err
  end
end
print(ok .. ' ' .. failed .. ' ' .. len)
