local function add3(a, b, c) return a + b + c end
local function bump(x, d) return x + d end
local t, acc = 0, 0
for i = 1, 200000 do
  t = t + add3(i, 2, 1) % 7
  acc = bump(acc, i % 3 + 1)
end
print(t .. ' ' .. acc)
