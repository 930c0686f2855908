local codes = {}
for i = 0, 63 do codes[i] = i * 37 % 41 end
local s, n = 0, 0
for i = 1, 300000 do
  local code = codes[i % 64]
  if code == 0 then s = s + 1
  elseif code == 1 then s = s + code
  elseif code == 2 or code == 3 then s = s - 2
  elseif code == 4 then n = n + 1
  elseif code == 5 or code == 6 or code == 7 then s = s ~ code
  elseif code == 12 then s = s + 12
  elseif code == 20 then n = n + 2
  elseif code == 33 then s = s - code
  elseif code == 40 then n = n + i % 3
  else n = n - 1 end
end
print(s .. ' ' .. n)
