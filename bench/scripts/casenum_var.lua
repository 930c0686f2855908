local codes = {}
for i = 0, 63 do codes[i] = i * 37 % 41 end
local s, n = 0, 0
for i = 1, 300000 do
  local code = codes[i % 64]
  local c = code + 1
  if c == 1 then s = s + 1
  elseif c == 2 then s = s + code
  elseif c == 3 or c == 4 then s = s - 2
  elseif c == 5 then n = n + 1
  elseif c == 6 or c == 7 or c == 8 then s = s ~ code
  elseif c == 13 then s = s + 12
  elseif c == 21 then n = n + 2
  elseif c == 34 then s = s - code
  elseif c == 41 then n = n + i % 3
  else n = n - 1 end
end
print(s .. ' ' .. n)
