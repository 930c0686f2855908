local acc = 0
local n = 0
for round = 1, 10 do
  for i = 1, 30000 do
    local x = i + round
    local y = x * 0.5
    local z = y + x // 3
    if i % 3 == 0 then x = x + 1.25 else x = x * 2 end
    acc = acc + z - x / 4
    if acc > 1000000 then
      acc = acc - 999999.5
      n = n + 1
    end
  end
end
print(math.floor(acc) .. ' ' .. n)
