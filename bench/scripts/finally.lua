local ok, failed, cleaned, len = 0, 0, 0, 0
local function check(i)
  local good, err = pcall(function()
    if i % 5 == 0 then error('bad ' .. tostring(i % 10), 0) end
    ok = ok + 1
  end)
  cleaned = cleaned + 1
  if not good then error(err, 0) end
end
for i = 1, 100000 do
  local good, err = pcall(check, i)
  if not good then
    failed = failed + 1
    len = len + #err
  end
end
print(ok .. ' ' .. failed .. ' ' .. cleaned .. ' ' .. len)
