local total, cap = 0, 0
for round = 1, 10 do
  cap = 4
  local n = 0
  local a = {}
  for i = 1, 50000 do
    if n == cap then
      local b = {}
      for j = 1, n do
        b[j] = a[j]
      end
      a = b
      cap = cap * 2
    end
    a[n + 1] = (i * 7 + round) % 1000
    n = n + 1
  end
  for j = 1, n do
    total = (total + a[j]) % 1000000
  end
end
print(total .. ' ' .. cap)
