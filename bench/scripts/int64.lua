local total = 0
local a, b, c
for round = 1, 10 do
  a = 1234567890123 + round
  b = 987654321
  for i = 1, 40000 do
    a = (a * 31 + i) % 1000000000039
    b = (b ~ (a >> 7)) & 1073741823
    c = a // 1000003 + b % 65521
    total = (total + c) % 4611686018427387
  end
end
print(total .. ' ' .. a .. ' ' .. b)
