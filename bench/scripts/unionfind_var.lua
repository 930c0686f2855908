local parent, rank = {}, {}
local function find(x)
  local r = x
  while parent[r] ~= r do r = parent[r] end
  while parent[x] ~= r do
    local nx = parent[x]
    parent[x] = r
    x = nx
  end
  return r
end
local function work(n, rounds)
  local seed, total = 8, 0
  for round = 1, rounds do
    for i = 0, n - 1 do parent[i] = i; rank[i] = 0 end
    local comps = n
    for i = 1, n do
      seed = (seed * 1103515245 + 12345) % 2147483648
      local a = find((seed // 16) % n)
      seed = (seed * 1103515245 + 12345) % 2147483648
      local b = find((seed // 16) % n)
      if a ~= b then
        if rank[a] < rank[b] then parent[a] = b
        elseif rank[a] > rank[b] then parent[b] = a
        else
          parent[b] = a
          rank[a] = rank[a] + 1
        end
        comps = comps - 1
      end
    end
    total = total + comps
  end
  return total
end
print(work(30000, 2))
