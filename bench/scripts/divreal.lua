local s, c = 0, 0
local x = 3.0
for i = 1, 600000 do
  x = x + 1.0
  s = s + x % 7
  if x // 13 % 5 == 2 then c = c + 1 end
  if (x % 11 > 5) and (s % 13 < 4) then c = c - 1 end
end
print(string.format('%d %d', s, c))
