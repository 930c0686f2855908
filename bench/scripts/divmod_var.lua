local s, c = 0, 0
for i = 1, 600000 do
  s = s + (i + 3) % 7
  if i // 3 % 5 ~= 2 then c = c + 1 end
  if (i % 11 > 5) and (s % 13 < 4) then c = c - 1 end
end
print(s .. ' ' .. c)
