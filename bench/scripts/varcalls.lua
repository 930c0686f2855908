local function add3(a, b, c) return a + b + c end
local function bump(x, d) return x + d end
local t, acc = 0, 0
for i = 1, 200000 do
  t = t + add3(i, 1, 2) % 5
  acc = bump(acc, i % 3)
end
print(t .. ' ' .. acc)
