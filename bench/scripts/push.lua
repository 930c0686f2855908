local a, n, cap
local function push(v)
  if n == cap then
    local b = {}
    for j = 1, n do
      b[j] = a[j]
    end
    a = b
    cap = cap * 2 + 2
  end
  n = n + 1
  a[n] = v
end
local total = 0
for round = 1, 10 do
  n = 0
  cap = 4
  a = {}
  for i = 1, 15000 do
    push((i * 7 + round) % 1000)
  end
  for i = 1, n do
    total = (total + a[i]) % 1000000
  end
end
print(total .. ' ' .. cap)
