local parent, rank = {}, {}
local function find(x)
  if parent[x] ~= x then parent[x] = find(parent[x]) end
  return parent[x]
end
local function union(a, b)
  a = find(a)
  b = find(b)
  if a == b then return false end
  if rank[a] < rank[b] then
    parent[a] = b
  elseif rank[a] > rank[b] then
    parent[b] = a
  else
    parent[b] = a
    rank[a] = rank[a] + 1
  end
  return true
end
local function work(n, rounds)
  local seed, total = 3, 0
  for round = 1, rounds do
    for i = 0, n - 1 do parent[i] = i; rank[i] = 0 end
    local comps = n
    for i = 1, n do
      seed = (seed * 1103515245 + 12345) % 2147483648
      local a = (seed // 16) % n
      seed = (seed * 1103515245 + 12345) % 2147483648
      local b = (seed // 16) % n
      if union(a, b) then comps = comps - 1 end
    end
    total = total + comps
    for i = 0, n - 1 do total = (total + find(i) % 7) % 1000000007 end
  end
  return total
end
print(work(20000, 18))
