local function push(s, v)
  if s.n == s.cap then
    s.cap = s.cap + s.cap // 2 + 1
    local b = {}
    for j = 1, s.n do b[j] = s.a[j] end
    s.a = b
  end
  s.n = s.n + 1
  s.a[s.n] = v
end
local total = 0
local s
for round = 1, 10 do
  s = {a = {}, n = 0, cap = 2}
  for i = 1, 20000 do push(s, (i * 13 + round) % 997) end
  for i = 0, s.n - 1 do total = (total + s.a[i + 1] * (i % 3)) % 1000000 end
end
print(total .. ' ' .. s.cap)
